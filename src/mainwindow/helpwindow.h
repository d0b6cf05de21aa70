#pragma once

#include "core/widgets/helptopics.h"

#include <QWidget>

class QTextBrowser;

namespace zelvin {

struct Context;

// The help viewer: shows zelvin.hlp from the program directory at the topic of a window. It is a
// window of its own, usable beside the modal dialogs.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(Context& context);

    // Opens the help file at the topic; tells the user when the file is missing.
    void showTopic(HelpTopic topic);

    QTextBrowser* txtHilfe;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool load();

    Context& m_context;
    bool m_loaded = false;
    QString m_currency; // the currency the loaded help names
};

// F1 anywhere in the program opens the help at the active window's topic.
class HelpKey : public QObject {
    Q_OBJECT
public:
    HelpKey(HelpWindow& help, QObject* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HelpWindow& m_help;
};

} // namespace zelvin
