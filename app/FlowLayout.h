// A layout that places its items left to right and starts a new row where the next one does not
// fit: the tool bar wraps instead of hiding buttons when the window is narrow.
#pragma once

#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout {
public:
    TFlowLayout(QWidget* Parent, int HorizontalGap, int VerticalGap);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* Item) override;
    int count() const override { return int(FItems.size()); }
    QLayoutItem* itemAt(int Index) const override;
    QLayoutItem* takeAt(int Index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& Rect) override;

private:
    // Places the items in Rect (only measures when Apply is false); answers the height used.
    int Arrange(const QRect& Rect, bool Apply) const;
    QList<QLayoutItem*> FItems;
    int FHorizontalGap, FVerticalGap;
};
