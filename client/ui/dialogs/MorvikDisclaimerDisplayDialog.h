#pragma once

#include "MorvikFontHandler.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class DisclaimerDisplayDialog;
class QWidget;

// The legal banner: an image the site installs (found by the user's language),
// shown alone, centred, in a borderless modal window with one Ok button before
// the login window. Whether the banner was shown or there is none, Show posts
// ShowMainFormEvent to its receiver exactly once. The application object makes
// one at start-up and keeps it. GUI thread only.
class MorvikDisclaimerDisplayDialog final : public QObject, public MorvikFontHandler
{
    Q_OBJECT

public:
    // eventFilter (the client's modal event queue) is installed on the window.
    MorvikDisclaimerDisplayDialog(QWidget* parent, const QString& captionPrefix, QObject* eventFilter);
    ~MorvikDisclaimerDisplayDialog() override;

    // Shows the banner modally and returns after Ok (or Escape, which counts
    // as Ok), or at once when there is none.
    void Show(QObject* receiver);
    // The banner was found and laid out.
    bool IsDisplayable() const { return m_displayable; }
    // A banner file exists now (the whole search runs again).
    bool IsDisclaimerPresent();

    // The site directories, in the order searched.
    static std::vector<std::string> SiteDirectories();
    // The language whose directory is searched, from LANG (null when unset).
    static std::string LanguageFromEnvironment(const char* lang);

private:
    void CreateForm(QWidget* parent);
    void LoadDisclaimer();
    void LayOutAround(const std::string& path);
    void ConnectSignals();

private slots:
    void onOkButtonClicked();
    // The banner's path: the first existing site directory + language +
    // "/disclaimer" + extension, trying ".jpg", ".gif", ".bmp", ".JPG",
    // ".GIF", ".BMP" per directory, and for "en_US.UTF-8" also the language
    // "en". The language is LANG, "en_US.UTF-8" when unset or when it could
    // leave the site directory. "" when none exists.
    std::string getDisclaimerFile();

private:
    DisclaimerDisplayDialog* m_form = nullptr;
    QString m_captionPrefix;
    QObject* m_receiver = nullptr;
    bool m_displayable = false;
};
