// velqua: the logo show on this terminal. Reads no arguments.
#include "app/run_show.h"

int main() { return velqua::RunShowOnThisMachine(); }
