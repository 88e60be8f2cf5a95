#pragma once
// Names for assistive technology: each field and list is tied to the label in
// front of it (its buddy) and named with that label's text; controls without a
// label get a name of their own. Buttons, check boxes and menu items read their
// captions already.

class QWidget;

namespace vel {

// Names the controls of the window or dialog that it finds by their object names;
// the others are left as they are.
void NameControls(QWidget& form);

}  // namespace vel
