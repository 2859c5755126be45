#include "controls/ControlAccessibility.h"

#include "controls/EZMenu.h"
#include "controls/EZMenuAccessible.h"
#include "controls/SummaryField.h"
#include "controls/SummaryFieldAccessible.h"

#include <QAccessible>

namespace kelo::desktop {
namespace {

// Qt asks with each class name from the object's own class upwards, so the
// controls are known here before Qt would take them for plain widgets.
QAccessibleInterface* ControlInterface(const QString&, QObject* object) {
    if (auto* field = qobject_cast<SummaryField*>(object))
        return new SummaryFieldAccessible(field);
    if (auto* menu = qobject_cast<EZMenu*>(object))
        return new EZMenuAccessible(menu);
    return nullptr;
}

} // namespace

void InstallControlAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&ControlInterface);
        return true;
    }();
    (void)installed;
}

} // namespace kelo::desktop
