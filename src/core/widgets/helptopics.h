#pragma once

class QWidget;

namespace zelvin {

// The topics of the help file zelvin.hlp, one for each window; F1 opens the active window's topic.
enum class HelpTopic {
    MainWindow = 1,
    Booking = 2,
    StandingOrder = 3,
    Categories = 4,
    Accounts = 5,
    StandingOrderMaintenance = 6,
    Search = 7,
    SearchResult = 8,
    Freezing = 9,
    Surplus = 10,
    Printing = 11,
    Info = 12,
    // 13 is the backup tool's topic.
    History = 14,
    Statement = 15,
    Euro = 16,
    Backups = 17,
    CategoryFigures = 18,
    Budget = 19,
    Rules = 20,
    UndoHistory = 21,
};

void setHelpTopic(QWidget* window, HelpTopic topic);

// The topic of the window (or of the nearest window above it that has one); MainWindow if none.
HelpTopic helpTopicOf(const QWidget* window);

} // namespace zelvin
