# F11, --fullscreen and the remembered choice on a 5:4 screen (1280x1024): the fullscreen window
# covers the screen at its own size (screen_test checks that the drawing surface is that size
# too), and the 4:3 picture keeps its proportions between black bars above and below, where
# fullscreen.sh's wide screen has them beside it.
fullscreen_screen=1280x1024 exec bash "$(dirname "$0")/fullscreen.sh" "$@"
