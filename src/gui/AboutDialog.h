// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QPlainTextEdit;

namespace lindrel {

// The About box ("Form4"): the program's name, maker and version, and a link
// ("Label1") that shows the web site's host and opens the web site.
class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private slots:
    void openWebSite();

  private:
    QPlainTextEdit* text_ = nullptr;
    QLabel* siteLink_ = nullptr;
};

} // namespace lindrel
