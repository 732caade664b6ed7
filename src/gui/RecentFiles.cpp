// SPDX-License-Identifier: Apache-2.0
#include "RecentFiles.h"

#include "WindowSettings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QSettings>

namespace lindrel {
namespace {

const QString kGroup = QStringLiteral("RecentFiles");
const QString kFileKey = QStringLiteral("file");
const QString kLayoutKey = QStringLiteral("layout");
// A long path is shortened in its middle to about this many characters'
// width, so that the menu stays narrower than the screen.
constexpr int kShownChars = 70;

// One file as two files are told apart: the same file by another spelling
// of its path is the same entry.
QString identity(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

RecentFiles::RecentFiles(QMenu* fileMenu) : QObject(fileMenu)
{
    menu_ = fileMenu->addMenu(QStringLiteral("Recent Data Files"));
    menu_->setObjectName(QStringLiteral("MenuRecentFiles"));
    if (const std::unique_ptr<QSettings> settings = openSettings()) {
        const int size = settings->beginReadArray(kGroup);
        for (int i = 0; i < size && files_.size() < kMaxFiles; ++i) {
            settings->setArrayIndex(i);
            const QString file = settings->value(kFileKey).toString();
            if (!file.isEmpty())
                files_.append({file, settings->value(kLayoutKey).toString()});
        }
        settings->endArray();
    }
    fillMenu();
}

void RecentFiles::add(const QString& file, const QString& layout)
{
    const QString id = identity(file);
    files_.removeIf([&](const RecentFile& f) { return identity(f.file) == id; });
    files_.prepend({file, layout});
    while (files_.size() > kMaxFiles)
        files_.removeLast();
    store();
}

void RecentFiles::remove(const QString& file)
{
    const QString id = identity(file);
    files_.removeIf([&](const RecentFile& f) { return f.file == file || identity(f.file) == id; });
    store();
}

void RecentFiles::clear()
{
    files_.clear();
    store();
}

void RecentFiles::store()
{
    if (const std::unique_ptr<QSettings> settings = openSettings()) {
        settings->remove(kGroup);
        settings->beginWriteArray(kGroup, int(files_.size()));
        for (int i = 0; i < files_.size(); ++i) {
            settings->setArrayIndex(i);
            settings->setValue(kFileKey, files_[i].file);
            settings->setValue(kLayoutKey, files_[i].layout);
        }
        settings->endArray();
    }
    fillMenu();
}

void RecentFiles::fillMenu()
{
    // The old entries go once their signal has been handled: one of them may
    // be what changed the list.
    for (QAction* old : menu_->actions()) {
        menu_->removeAction(old);
        old->deleteLater();
    }
    const QFontMetrics metrics(menu_->font());
    const int room = metrics.averageCharWidth() * kShownChars;
    for (int i = 0; i < files_.size(); ++i) {
        const RecentFile entry = files_[i];
        QString shown =
            metrics.elidedText(QDir::toNativeSeparators(entry.file), Qt::ElideMiddle, room);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        action->setObjectName(QStringLiteral("MenuRecentFile%1").arg(i + 1));
        action->setToolTip(entry.file);
        connect(action, &QAction::triggered, this, [this, entry] { emit chosen(entry); });
    }
    menu_->addSeparator();
    QAction* clearAction = menu_->addAction(QStringLiteral("Clear"));
    clearAction->setObjectName(QStringLiteral("MenuClearRecentFiles"));
    connect(clearAction, &QAction::triggered, this, &RecentFiles::clear);
    menu_->menuAction()->setEnabled(!files_.empty());
}

} // namespace lindrel
