#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QPlainTextEdit;

namespace lindrel {

// The program's web site: the host of the online manual, shown and opened by
// the About box's link.
inline constexpr const char* kWebAddress = "https://lindrel.example";

// The online manual's address: the manual's base address ("/v3/" on the web
// site), the language and the manual's page.
QString onlineManualAddress();

// The manual that Help > Online Manual opens: the installed manual
// beside the program (share/doc/lindrel/manual/index.html above
// libexec/lindrel/), or the build tree's copy (above bin/), looked for from
// `programFolder`; the online manual when neither exists.
QUrl manualUrl(const QString& programFolder);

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
