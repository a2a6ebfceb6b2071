// The desktop's error dialog: a small modal X11 window with a message and an OK button, shown
// before SDL is touched. Without a display the message goes to standard error.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "app/platform.h"

// Layout of the box in pixels. For a one-line message the last baseline is 40 and the height is 40
// + 30 + 26 + 14 = 110; each further line adds 18.
constexpr int MinBoxWidth = 300;       // pixels
constexpr int TextMargin = 20;         // pixels left and right of the widest line
constexpr int FirstLineY = 40;         // pixels, the first line's baseline
constexpr int LineSpacing = 18;        // pixels between baselines
constexpr int ButtonWidth = 80;        // pixels
constexpr int ButtonHeight = 26;       // pixels
constexpr int ButtonTopMargin = 30;    // pixels below the last baseline
constexpr int ButtonBottomMargin = 14; // pixels
constexpr int FallbackCharWidth = 6;   // pixels, when no font could be loaded

// Everything openBox sets up and closeBox frees; buttonPressed is true only while a press that
// began inside the button is held.
struct ErrorBox {
    Display *display;
    Window window;
    GC gc;
    XFontStruct *font;
    Atom deleteMessage;
    std::vector<std::string> lines;
    int width;
    int height;
    bool buttonPressed;
};

// Each '\n' ends a line, so "a\nb" gives {"a","b"}, "a\n" gives {"a",""} and an empty text gives
// one empty line, never an empty list.
static std::vector<std::string> splitLines(const char *text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char *c = text; *c; ++c) {
        if (*c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += *c;
        }
    }
    lines.push_back(line);
    return lines;
}

// Without a font the width is estimated at 6 pixels a character, so "Error" counts as 30.
static int textWidth(const XFontStruct *font, const std::string &text)
{
    const int length = static_cast<int>(text.size());
    return font ? XTextWidth(const_cast<XFontStruct *>(font), text.c_str(), length)
                : length * FallbackCharWidth;
}

// The box grows to fit its text: the first line stays where a one-line message always stood.
static void fitBoxToText(ErrorBox &box)
{
    // Width is the widest line plus both margins but never under 300: a 320-pixel line gives 360,
    // a 100-pixel line gives 300.
    int widest = 0;
    for (const std::string &line : box.lines)
        widest = std::max(widest, textWidth(box.font, line));
    box.width = std::max(MinBoxWidth, widest + 2 * TextMargin);
    const int lastBaseline = FirstLineY + LineSpacing * (static_cast<int>(box.lines.size()) - 1);
    box.height = lastBaseline + ButtonTopMargin + ButtonHeight + ButtonBottomMargin;
}

// The button sits centred and 14 pixels above the bottom edge: in a 300 by 110 box it lands at x
// 110, y 70.
static XRectangle buttonRect(const ErrorBox &box)
{
    XRectangle r;
    r.width = ButtonWidth;
    r.height = ButtonHeight;
    r.x = static_cast<short>((box.width - ButtonWidth) / 2);
    r.y = static_cast<short>(box.height - ButtonHeight - ButtonBottomMargin);
    return r;
}

// Half-open on both axes, so a click on the right or bottom edge line is outside.
static bool insideButton(const ErrorBox &box, int x, int y)
{
    XRectangle r = buttonRect(box);
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The box is at least as wide as its widest line plus margins, so the left edge computed here is
// not negative for the message lines.
static void drawCentredText(const ErrorBox &box, const std::string &text, int baselineY)
{
    const int width = textWidth(box.font, text);
    XDrawString(box.display, box.window, box.gc, (box.width - width) / 2, baselineY, text.c_str(),
                static_cast<int>(text.size()));
}

// The whole window is cleared and redrawn each time; the inner rectangle, 2 pixels in, is what
// shows the button held down.
static void paintBox(const ErrorBox &box)
{
    XClearWindow(box.display, box.window);
    for (size_t i = 0; i < box.lines.size(); ++i)
        drawCentredText(box, box.lines[i], FirstLineY + LineSpacing * static_cast<int>(i));
    XRectangle r = buttonRect(box);
    XDrawRectangle(box.display, box.window, box.gc, r.x, r.y, r.width, r.height);
    if (box.buttonPressed)
        XDrawRectangle(box.display, box.window, box.gc, r.x + 2, r.y + 2, r.width - 4,
                       r.height - 4);
    // For a button at y 70 the baseline is 70 + 13 + 5 = 88, inside the button's 70 to 96.
    drawCentredText(box, "OK", r.y + r.height / 2 + 5);
    XFlush(box.display);
}

// Needs the size from fitBoxToText: equal minimum and maximum hints keep the window manager from
// resizing the box. Registering deleteMessage makes the close button send a ClientMessage rather
// than end the connection.
static void setWindowKind(const ErrorBox &box, const char *caption)
{
    XStoreName(box.display, box.window, caption);
    Atom utf8 = XInternAtom(box.display, "UTF8_STRING", False);
    Atom netName = XInternAtom(box.display, "_NET_WM_NAME", False);
    XChangeProperty(box.display, box.window, netName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(caption),
                    static_cast<int>(std::strlen(caption)));
    Atom windowType = XInternAtom(box.display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(box.display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(box.display, box.window, windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&dialog), 1);
    XSizeHints *hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = box.width;
    hints->min_height = hints->max_height = box.height;
    XSetWMNormalHints(box.display, box.window, hints);
    XFree(hints);
    Atom protocols[] = {box.deleteMessage};
    XSetWMProtocols(box.display, box.window, protocols, 1);
    // Lets desktop tools (and the tests) find the dialog by the process that shows it.
    long pid = static_cast<long>(getpid());
    Atom netPid = XInternAtom(box.display, "_NET_WM_PID", False);
    XChangeProperty(box.display, box.window, netPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
}

// Order matters: the font must be loaded before fitBoxToText, whose widths depend on it;
// deleteMessage must be interned before setWindowKind registers it; input is selected before
// mapping, so the first Expose and MapNotify are not missed.
static ErrorBox openBox(Display *display, const char *caption, const char *text)
{
    ErrorBox box{};
    box.display = display;
    box.lines = splitLines(text);
    // May return null, in which case widths fall back to the estimate and the GC keeps its default
    // font.
    box.font = XLoadQueryFont(display, "fixed");
    fitBoxToText(box);
    int screen = DefaultScreen(display);
    box.window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, box.width, box.height, 1,
                            BlackPixel(display, screen), WhitePixel(display, screen));
    box.deleteMessage = XInternAtom(display, "WM_DELETE_WINDOW", False);
    setWindowKind(box, caption);
    XSelectInput(display, box.window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                     StructureNotifyMask);
    box.gc = XCreateGC(display, box.window, 0, nullptr);
    XSetForeground(display, box.gc, BlackPixel(display, screen));
    if (box.font)
        XSetFont(display, box.gc, box.font->fid);
    XMapRaised(display, box.window);
    return box;
}

// Also closes the display connection that showErrorBox opened; the box cannot be used afterwards.
static void closeBox(ErrorBox &box)
{
    if (box.font)
        XFreeFont(box.display, box.font);
    XFreeGC(box.display, box.gc);
    XDestroyWindow(box.display, box.window);
    XCloseDisplay(box.display);
}

static bool dismissingKey(XKeyEvent &key)
{
    // Index 0 takes the unshifted symbol, so the keys work whatever modifiers are held.
    KeySym sym = XLookupKeysym(&key, 0);
    return sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape || sym == XK_space;
}

// Handles one event; true once the box has been dismissed.
static bool handleBoxEvent(ErrorBox &box, XEvent &event)
{
    // Expose with a nonzero count is one of a series; painting only on the last avoids repainting
    // once per rectangle.
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0)
            paintBox(box);
        return false;
    case MapNotify:
        // Without a window manager nobody gives the box the keyboard; take it so Enter works.
        XSetInputFocus(box.display, box.window, RevertToParent, CurrentTime);
        return false;
    case KeyPress: return dismissingKey(event.xkey);
    case ButtonPress:
        box.buttonPressed = insideButton(box, event.xbutton.x, event.xbutton.y);
        paintBox(box);
        return false;
    // A click counts only when both press and release fall inside the button; releasing elsewhere
    // cancels it and redraws the button raised.
    case ButtonRelease: {
        bool clicked = box.buttonPressed && insideButton(box, event.xbutton.x, event.xbutton.y);
        box.buttonPressed = false;
        paintBox(box);
        return clicked;
    }
    // Any other client message whose first word is not WM_DELETE_WINDOW is ignored.
    case ClientMessage: return static_cast<Atom>(event.xclient.data.l[0]) == box.deleteMessage;
    default: return false;
    }
}

// Blocks the caller until the box is dismissed by key, click or the window's close button.
void showErrorBox(const char *caption, const char *text)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s\n", text);
        return;
    }
    ErrorBox box = openBox(display, caption, text);
    XEvent event;
    // Events are read one at a time; the first event that dismisses the box ends the loop.
    do {
        XNextEvent(display, &event);
    } while (!handleBoxEvent(box, event));
    closeBox(box);
}
