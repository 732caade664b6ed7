/*
 * Sets up the layout editor as a modal dialog with a fixed size of 553 by 506 pixels.
 */
#include "editor/LayoutEditor.h"

namespace lindrel {

LayoutEditor::LayoutEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Lindrel - Layout Editor"));
    setModal(true);
    setFixedSize(553, 506);
}

void LayoutEditor::MenuNewLayoutClick() {}

} // namespace lindrel
