// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QComboBox;

namespace lindrel {

// The layouts that the main window's layout list offers, one item each: the
// layouts of the program's folder, then those of the user's layout folder
// (the folders of layoutFolders()), then the layouts added by path from
// elsewhere, which a refresh keeps. It fills the list box it is given and
// knows the path behind each item.
class LayoutList {
  public:
    // `combo`: the list box it fills; `programLayouts`: the first folder listed.
    LayoutList(QComboBox* combo, QString programLayouts);

    // Lists the folders anew, with the added layouts; no item is chosen then.
    void refresh();

    // The path of item `index`, or an empty string for none.
    std::string pathAt(int index) const;
    // The item of the layout at `path` as the list holds it; -1 when none.
    int indexOf(const std::string& path) const;
    // The item of the layout file at `path`, whatever way the path is
    // written; a layout not listed is added first (and stays through later
    // refreshes). Throws Error ("Cannot open file ...") when no file is at
    // `path`.
    int indexOfFile(const QString& path);

    const std::vector<std::string>& paths() const { return paths_; }
    QStringList titles() const;

  private:
    QComboBox* combo_;
    QString programLayouts_;
    std::vector<std::string> paths_;
    std::vector<std::string> addedPaths_;
};

} // namespace lindrel
