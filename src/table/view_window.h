#pragma once

#include <QWidget>

class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace tavlora {

class CardViewer;

// The card viewer's window `view`: not modal, shown whenever the viewer opens, back in its design
// state each time. It shows the viewer's rows, captions and controls, the clicked card beside its
// picture, and turns clicks, the pop-up menu DeckHandMenu and drags ("view " + row) into calls on
// the viewer. Closing the window closes the viewer.
class ViewWindow : public QWidget {
    Q_OBJECT
public:
    explicit ViewWindow(CardViewer &viewer, QWidget *mainWindow = nullptr);

    QMenu *deckHandMenu() const { return m_menu; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void resetToDesign();
    void applyLoad();
    void applyRows();
    void applySelection(int row);
    void applyArt();
    void rowPressed(Qt::MouseButton button, QPoint globalPos);
    void arrangeCard();

    CardViewer &m_viewer;
    QListWidget *m_list = nullptr;
    QLabel *m_count = nullptr;
    QCheckBox *m_shuffle = nullptr;
    QLabel *m_shuffleLabel = nullptr;
    QPushButton *m_moveUp = nullptr;
    QPushButton *m_moveDown = nullptr;
    QLabel *m_reorderNote = nullptr;
    QLabel *m_controlNote = nullptr;
    QWidget *m_cardArea = nullptr;
    QBoxLayout *m_cardLayout = nullptr;
    QLabel *m_art = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_putIntoPlay = nullptr;
    QAction *m_putIntoHand = nullptr;
    // Set while the window copies the viewer's state into the controls, so that the controls'
    // own signals are not taken for the user's.
    bool m_syncing = false;
    bool m_closing = false;
};

} // namespace tavlora
