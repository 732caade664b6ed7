// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QMenu;

namespace lindrel {

// A data file the user opened, with the layout it was shown with (its path;
// empty when none was chosen).
struct RecentFile {
    QString file;
    QString layout;
};

// File > Recent Data Files ("MenuRecentFiles"): the last kMaxFiles data files
// opened, the newest first ("MenuRecentFile1"...), then "Clear"
// ("MenuClearRecentFiles"). The submenu is off while the list is empty. The
// list lives in the program's settings when there are any (openSettings),
// else for this run only.
class RecentFiles final : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxFiles = 5;

    // Adds the submenu to `fileMenu`.
    explicit RecentFiles(QMenu* fileMenu);

    QMenu* menu() const { return menu_; }
    const QList<RecentFile>& files() const { return files_; }

    // Puts `file` first, shown with `layout`; an older entry of the same file
    // goes, and the oldest beyond kMaxFiles drops off.
    void add(const QString& file, const QString& layout);
    // Takes `file` off the list.
    void remove(const QString& file);
    // Empties the list.
    void clear();

  signals:
    // The user chose `entry` in the menu.
    void chosen(const lindrel::RecentFile& entry);

  private:
    void store();
    void fillMenu();

    QMenu* menu_;
    QList<RecentFile> files_;
};

} // namespace lindrel
