// The brawlton program: one call of the door for the caller the BBS hands it.
#include "app/door_main.h"

int main(int argc, char** argv) { return app::BrawltonMain(argc, argv); }
