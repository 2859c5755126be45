/*
 * Both guard classes share three flags: whether the slot is taken, whether a background operation
 * holds it, and whether a user operation runs over that background one. Each destructor clears
 * only what its own constructor set.
 */
#include "base/NetworkOperation.h"

#include "base/MessageBox.h"

namespace kelo {
namespace {
bool gRunning = false;
bool gBackground = false;     // the slot is a background operation's
bool gUserOverBackground = false;
} // namespace

NetworkOperation::NetworkOperation()
    : started_(!gRunning || (gBackground && !gUserOverBackground)), overBackground_(gRunning && started_) {
    if (overBackground_) {
        gUserOverBackground = true;
    } else if (started_) {
        gRunning = true;
    } else {
        ShowMessageBox("通信中です。実行中の処理が終わってから操作して下さい。", MessageIcon::Exclamation,
                       MessageButtons::Ok);
    }
}

NetworkOperation::~NetworkOperation() {
    if (overBackground_)
        gUserOverBackground = false;
    else if (started_)
        gRunning = false;
}

bool NetworkOperation::Busy() { return gRunning; }

bool NetworkOperation::UserBusy() { return gRunning && (!gBackground || gUserOverBackground); }

BackgroundOperation::BackgroundOperation() : started_(!gRunning) {
    if (!started_)
        return;
    gRunning = true;
    gBackground = true;
}

BackgroundOperation::~BackgroundOperation() {
    if (!started_)
        return;
    gRunning = false;
    gBackground = false;
    gUserOverBackground = false;
}

} // namespace kelo
