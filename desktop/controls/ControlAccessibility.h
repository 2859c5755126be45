#pragma once
// The owner-drawn controls tell assistive technology what they show: Qt asks
// the factory installed here for the interfaces of the controls it has no
// idea of (the summary fields, the owner-drawn menu and its items).

namespace kelo::desktop {

// Safe to call again; the controls call it as they are made.
void InstallControlAccessibility();

} // namespace kelo::desktop
