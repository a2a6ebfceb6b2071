// The app's platform part: what the desktop and the browser do differently, behind one small
// interface (the window, the events and the wait for them, the frame shown, the loop, work run
// beside the game, requests to a server, key names, the error words). Each platform is its own set
// of files, platform_<name>*.cpp; the build compiles one set, and the rest of the shell never asks
// which.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Surface;

// ---- start-up and the error words --------------------------------------------------------------

// Starts SDL's video where it can show a window; false with SDL_GetError() saying why. The
// desktop also watches the display's connection, so that a lost one ends the game at once.
bool platformStartVideo();
// Shows the caption and the text to the player and returns once they have been seen: a modal
// dialog on the desktop (standard error without a display), words over the canvas in a browser.
void showErrorBox(const char *caption, const char *text);
// Whether the music's files come only after the first picture: the browser fetches them then, so
// that the title does not wait for the largest download, and checks them when they come (a
// damaged one is refused as at start-up). The desktop has them all from the start.
bool platformFetchesMusicLate();
// Readies the sound library before its first call, while the game has no other thread: the
// desktop gives OpenAL Soft mixing periods that ride out a busy machine, unless the player
// configured it; nothing in a browser.
void platformPrepareSound();

// ---- the window --------------------------------------------------------------------------------

// Sets a video mode with SDL's flags (fullscreen among them); `swapSynced` says whether each
// swap then waits for the display's refresh, which swapControl asks for. nullptr on failure.
// Leaving fullscreen puts the window back where it was on the desktop, where the platform can.
SDL_Surface *platformSetVideoMode(int width, int height, int bitsPerPixel, uint32_t flags,
                                  bool swapControl, bool &swapSynced);
// Shows the frame just drawn.
void platformPresent();

// ---- events and waiting ------------------------------------------------------------------------

// 1 and the next event in the shell's terms (SDL 1.2's), or 0 when the queue is empty.
int platformPollEvent(SDL_Event *event);
// Waits up to the timeout for an event without burning the processor: 1 and the event, or 0.
int platformWaitEvent(SDL_Event *event, uint32_t timeoutMs);
// The rest at the end of a pass; nothing where the platform itself paces the passes.
void platformSleepMs(uint32_t ms);

// ---- the loop ----------------------------------------------------------------------------------

// Runs `pass` until it returns false and gives 0; a browser calls it once per frame instead,
// and this call may never return.
int platformRunLoop(bool (*pass)());

// ---- work run beside the game ------------------------------------------------------------------

// Starts one piece of start-up work beside the game's thread where there are threads, else runs
// it now; platformFinishBeside waits for it. One at a time.
void platformStartBeside(void (*job)());
void platformFinishBeside();
// Runs a job that owns all it needs (a save) without holding up the game where the platform
// can, else now; the job says itself when it is done.
void platformRunDetached(std::function<void()> job);

// ---- requests to a server ---------------------------------------------------------------------
// The world's score table lives on a server; the platform makes the requests, so that the game's
// thread never waits on a network. The contract, the same on every platform:
//  - platformStartRequest and platformTakeAnswer are called on the game's thread only.
//  - platformStartRequest copies the request and returns at once (no lookup, no connection on the
//    caller's thread); the number it gives is the request's, never 0, unique for the run.
//  - The request runs beside the game (the desktop: one worker thread the platform owns, with
//    libcurl; the browser: the page's fetch). Its answer waits in the platform until the game's
//    thread takes it with platformTakeAnswer, which it does once per pass of the loop; no answer
//    is ever handed over any other way, and nothing is called back into the shell or the rules.
//  - Every request gets exactly one answer, in the order they complete: NetAnswered with the
//    HTTP status and the body, or NetUnreachable when the platform could not connect, the
//    connection broke, the time ran out (NetConnectTimeoutMs to connect, NetTotalTimeoutMs in
//    all), the answer grew past the request's limit, or the platform has no network at all.
//  - The answer's bytes are the platform's until taken, then the caller's (a copy in the record).
//    Nothing in them is trusted: the caller checks what it reads.
//  - platformStopRequests (at the end of the run) abandons what is in flight and drops the
//    answers not taken; afterwards platformStartRequest answers NetUnreachable.

enum NetMethod { NetGet, NetPost };
enum NetOutcome { NetAnswered, NetUnreachable };

constexpr uint32_t NetConnectTimeoutMs = 5000;
constexpr uint32_t NetTotalTimeoutMs = 15000;
constexpr size_t NetDefaultAnswerLimitBytes = 1u << 20; // a replay is at most the server's 1 MiB

struct NetRequest {
    NetMethod method = NetGet;
    std::string url{};         // http:// or https://, whole
    std::string contentType{}; // of the body, for a POST ("application/octet-stream")
    std::string body{};        // sent as it is with a POST
    size_t answerLimitBytes = NetDefaultAnswerLimitBytes; // a longer answer is NetUnreachable
};

struct NetAnswer {
    uint32_t request = 0; // the number platformStartRequest gave
    NetOutcome outcome = NetUnreachable;
    int status = 0;   // the HTTP status, with NetAnswered
    std::string body; // the answer's bytes, with NetAnswered
    std::string why;  // words for the log, with NetUnreachable
};

uint32_t platformStartRequest(const NetRequest &request);
// True and the next answer that has come, or false when none is waiting.
bool platformTakeAnswer(NetAnswer &answer);
void platformStopRequests();

// ---- key names ---------------------------------------------------------------------------------

// The settings name keys as SDL 1.2 on the desktop does ("right ctrl", "x"); each platform maps
// them to its own key symbols, built once. platformKeyName: "" for a symbol with no name.
const std::map<std::string, int32_t> &platformKeysByName();
std::string platformKeyName(int32_t sdlSymbol);
