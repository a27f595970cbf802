#ifndef GALLERYWINDOW_H
#define GALLERYWINDOW_H

#include <QTimer>
#include <QVector>
#include <QWidget>

class GalleryPanel;
class QScrollArea;

// A preview of what the platform theme gives an ordinary application.
class GalleryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    GalleryPanel *addPanel(GalleryPanel *panel);
    void refresh();

    QScrollArea *m_scroll;
    QVector<GalleryPanel *> m_panels;
    // A reload brings a burst of style, palette and font changes: one refresh for all.
    QTimer m_refresh;
};

#endif
