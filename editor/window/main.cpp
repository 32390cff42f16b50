// The editor program.
#include "editor/window/editor_main.h"

int main(int argc, char** argv) { tovani::run_editor(argc, argv); }
