#pragma once

#include <QDialog>

namespace lindrel {

// The layout editor window (Form3).
class LayoutEditor : public QDialog {
    Q_OBJECT
public:
    explicit LayoutEditor(QWidget* parent = nullptr);

    // Starts a new, empty layout; nothing is asked.
    void MenuNewLayoutClick();
};

} // namespace lindrel
