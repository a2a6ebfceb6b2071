/* Sends the X server exactly what a test asks for, where xdotool cannot:
     down KEYSYM / up KEYSYM   press or release one key through XTest, with no modifier of its own
                               (xdotool adds left Alt when asked for right Alt)
     close WINDOW              ask a window to close, as a window manager's close button does
   Usage: xsend COMMAND ARG [COMMAND ARG ...] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

enum { PauseBetweenCommandsUs = 50000 };

static int sendKey(Display *display, const char *name, int press)
{
    KeySym sym = XStringToKeysym(name);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (!code) {
        fprintf(stderr, "xsend: no key for %s\n", name);
        return 0;
    }
    XTestFakeKeyEvent(display, code, press, CurrentTime);
    return 1;
}

static int sendClose(Display *display, const char *windowText)
{
    Window window = (Window)strtoul(windowText, NULL, 0);
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    return XSendEvent(display, window, False, NoEventMask, &event) != 0;
}

static int runCommand(Display *display, const char *command, const char *argument)
{
    if (strcmp(command, "down") == 0 || strcmp(command, "up") == 0)
        return sendKey(display, argument, strcmp(command, "down") == 0);
    if (strcmp(command, "close") == 0)
        return sendClose(display, argument);
    fprintf(stderr, "xsend: unknown command %s\n", command);
    return 0;
}

int main(int argc, char **argv)
{
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xsend: cannot open the display\n");
        return 1;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!runCommand(display, argv[i], argv[i + 1]))
            return 1;
        XSync(display, False);
        usleep(PauseBetweenCommandsUs);
    }
    XCloseDisplay(display);
    return 0;
}
