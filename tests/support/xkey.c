/* Presses or releases exactly the named keys through XTest, with no modifier of its own:
   xdotool adds left Alt when asked for right Alt, which hides the difference the game makes.
   Usage: xkey down|up KEYSYM [down|up KEYSYM ...] */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

enum { PauseBetweenKeysUs = 50000 };

int main(int argc, char **argv)
{
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xkey: cannot open the display\n");
        return 1;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        KeySym sym = XStringToKeysym(argv[i + 1]);
        KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (!code) {
            fprintf(stderr, "xkey: no key for %s\n", argv[i + 1]);
            return 1;
        }
        XTestFakeKeyEvent(display, code, strcmp(argv[i], "down") == 0, CurrentTime);
        XSync(display, False);
        usleep(PauseBetweenKeysUs);
    }
    XCloseDisplay(display);
    return 0;
}
