// kinoptic: the window program.
#include "app/win/Startup.h"

int main(int argc, char** argv) {
    return s::app::win::Startup::run(argc, argv);
}
