#ifndef DIALOGSVIEW_H
#define DIALOGSVIEW_H

#include "gallerypanel.h"

class QLabel;
class QLineEdit;

// One button for each kind of file dialog, with what was chosen in it.
class DialogsView : public GalleryPanel
{
    Q_OBJECT

public:
    explicit DialogsView(QWidget *parent = nullptr);

    void refresh() override;

private:
    void openFile();
    void saveFile();
    void chooseDirectory();

    QLabel *m_kind;
    QLineEdit *m_openedFile;
    QLineEdit *m_savedFile;
    QLineEdit *m_directory;
};

#endif
