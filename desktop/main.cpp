// kelo: the desktop application.

#include "app/KeloApp.h"

int main(int argc, char** argv) {
    kelo::desktop::KeloApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.exec();
}
