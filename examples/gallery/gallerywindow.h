#ifndef GALLERYWINDOW_H
#define GALLERYWINDOW_H

#include <QWidget>

// A preview of what the platform theme gives an ordinary application.
class GalleryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget *parent = nullptr);
};

#endif
