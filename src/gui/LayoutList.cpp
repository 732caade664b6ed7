// SPDX-License-Identifier: Apache-2.0
#include "LayoutList.h"

#include "CoreStrings.h"
#include "layout/LayoutCatalogue.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <QComboBox>
#include <QFileInfo>

#include <algorithm>

namespace lindrel {

// Fills a combo box with layout titles and keeps the matching paths in paths_, where index i
// belongs to item i. refresh() rebuilds both, so indices taken before it may no longer hold. Files
// from elsewhere are remembered in addedPaths_ and so survive a rebuild.
LayoutList::LayoutList(QComboBox* combo, QString programLayouts)
    : combo_(combo), programLayouts_(std::move(programLayouts))
{
}

void LayoutList::refresh()
{
    combo_->clear();
    paths_.clear();
    std::vector<CatalogueEntry> entries;
    for (const std::string& folder : layoutFolders(toPath(programLayouts_))) {
        for (CatalogueEntry& entry : listLayouts(folder))
            entries.push_back(std::move(entry));
    }
    for (const std::string& path : addedPaths_) {
        // An added file that a listed folder also holds under the same path appears once.
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const CatalogueEntry& entry) { return entry.path == path; }))
            entries.push_back(catalogueEntry(path));
    }
    for (CatalogueEntry& entry : entries) {
        combo_->addItem(fromBytes(entry.title));
        paths_.push_back(std::move(entry.path));
    }
    // Adding to an empty combo box selects its first item; this leaves none chosen.
    combo_->setCurrentIndex(-1);
}

std::string LayoutList::pathAt(int index) const
{
    // A box with no selection has index -1, which gives an empty path.
    return index < 0 || size_t(index) >= paths_.size() ? std::string() : paths_[size_t(index)];
}

int LayoutList::indexOf(const std::string& path) const
{
    const auto found = std::find(paths_.begin(), paths_.end(), path);
    return found == paths_.end() ? -1 : int(found - paths_.begin());
}

int LayoutList::indexOfFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        throw Error(msg::cannotOpenFile(toPath(path)));
    auto listed = [this, &file] {
        for (size_t i = 0; i < paths_.size(); ++i) {
            // Canonical paths match a file even when it is reached through a symbolic link.
            if (QFileInfo(fromPath(paths_[i])).canonicalFilePath() == file.canonicalFilePath())
                return int(i);
        }
        return -1;
    };
    int index = listed();
    if (index < 0) {
        addedPaths_.push_back(toPath(file.absoluteFilePath()));
        refresh();
        // Looked up again, because refresh() has rebuilt the list.
        index = listed();
    }
    return index;
}

QStringList LayoutList::titles() const
{
    QStringList titles;
    for (int i = 0; i < combo_->count(); ++i)
        titles << combo_->itemText(i);
    return titles;
}

} // namespace lindrel
