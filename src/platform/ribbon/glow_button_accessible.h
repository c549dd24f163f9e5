// The accessible side of the ribbon's glow buttons.
#pragma once

namespace vm {

// Makes assistive technology operate glow buttons as a click does: pressing a plain button and
// toggling a check-style one both click it, so the button's command runs as for the mouse (a
// plain toggle would change the button's state without its command). Installed once.
void installGlowButtonAccessibility();

}  // namespace vm
