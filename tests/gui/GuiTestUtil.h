#pragma once

#include <QComboBox>
#include <QString>

#include <string>

// Small helpers of the window tests.
namespace lindrel::test {

// A test's path or text as the window holds it.
inline QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Chooses an item of a list as a user does: the choice, then its signal.
inline void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace lindrel::test
