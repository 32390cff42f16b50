// The editor program.
#include "editor/core/editor_main.h"

int main(int argc, char** argv) { tovani::run_editor(argc, argv); }
