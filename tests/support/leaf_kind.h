// A kind of river object the game does not have, for the tests that add one: a floating leaf
// that only blocks, one row added to a copy of the kind table, with a picture set of its own.
#pragma once

#include <vector>

#include "game/game.h"

constexpr ActorKind LeafKind = static_cast<ActorKind>(ActorKindCount);
constexpr PictureSet LeafPictures = static_cast<PictureSet>(PictureSetCount);
constexpr SpawnStreamId LeafStream = StreamObstacles; // the attempt that sends trunks and stones
constexpr int32_t LeafShare = 5; // after the shares of the game's own kinds in its attempt
constexpr int32_t LeafLayer = 4; // drawn above the trunks

// A crash like any obstacle, slow, not held by stones; drawn with green halved.
inline const ActorKindInfo leafRow = {.name = "leaf",
                                      .width = 1.0f,
                                      .height = 1.0f,
                                      .drawWidth = 2.0f,
                                      .drawHeight = 2.0f,
                                      .entryX = 15.0f,
                                      .baseSpeed = -2.0f,
                                      .contact = ContactCrash,
                                      .spawnStream = LeafStream,
                                      .spawnShare = LeafShare,
                                      .layer = LeafLayer,
                                      .tint = Tint{1.0f, 0.5f, 1.0f, 1.0f},
                                      .pictures = LeafPictures};

// The shares the game's own kinds hold in an attempt's kind draw; the leaf's row comes after
// them, so its share starts here.
inline int32_t gameSharesIn(SpawnStreamId stream)
{
    int32_t shares = 0;
    for (const ActorKindInfo &row : actorKinds)
        shares += row.spawnStream == stream ? row.spawnShare : 0;
    return shares;
}

// The kind a draw of 0 sends in an attempt: the first of the game's rows it sends.
inline ActorKind firstKindIn(SpawnStreamId stream)
{
    for (int32_t kind = 0; kind < ActorKindCount; ++kind)
        if (actorKinds[kind].spawnStream == stream && actorKinds[kind].spawnShare > 0)
            return static_cast<ActorKind>(kind);
    return ActorKindCount;
}

// The game's kinds and the leaf are in force for the record's lifetime.
struct ScopedLeafKind {
    std::vector<ActorKindInfo> rows;
    ScopedLeafKind() : rows(actorKinds, actorKinds + ActorKindCount)
    {
        rows.push_back(leafRow);
        kindTable = KindTable{rows.data(), static_cast<int32_t>(rows.size())};
    }
    ~ScopedLeafKind() { kindTable = KindTable{actorKinds, ActorKindCount}; }
    ScopedLeafKind(const ScopedLeafKind &) = delete;
    ScopedLeafKind &operator=(const ScopedLeafKind &) = delete;
};
