/*
 * Wraps items into rows with a single routine, Arrange, which heightForWidth runs as a dry
 * measurement and setGeometry runs to move the items, so the height promised and the rows placed
 * agree.
 */
#include "FlowLayout.h"

#include <QWidget>
#include <algorithm>

TFlowLayout::TFlowLayout(QWidget* Parent, int HorizontalGap, int VerticalGap)
    : QLayout(Parent), FHorizontalGap(HorizontalGap), FVerticalGap(VerticalGap) {}

// The layout owns its items; takeAt answers null once the list is empty, which ends the loop.
TFlowLayout::~TFlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TFlowLayout::addItem(QLayoutItem* Item) { FItems.append(Item); }

QLayoutItem* TFlowLayout::itemAt(int Index) const {
    return Index >= 0 && Index < FItems.size() ? FItems.at(Index) : nullptr;
}

QLayoutItem* TFlowLayout::takeAt(int Index) {
    return Index >= 0 && Index < FItems.size() ? FItems.takeAt(Index) : nullptr;
}

int TFlowLayout::heightForWidth(int Width) const { return Arrange(QRect(0, 0, Width, 0), false); }

QSize TFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : FItems) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect& Rect) {
    QLayout::setGeometry(Rect);
    Arrange(Rect, true);
}

int TFlowLayout::Arrange(const QRect& Rect, bool Apply) const {
    const QMargins m = contentsMargins();
    const QRect area = Rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x(), y = area.y(), rowHeight = 0;
    for (QLayoutItem* item : FItems) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // The first item of a row never wraps, even if too wide. QRect::right() is x + width - 1,
        // hence the + 1: in width 100 with gap 5, 40-wide items start at 0 and 45, and the third
        // (90 + 40 > 100) wraps.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + FVerticalGap;
            rowHeight = 0;
        }
        if (Apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + FHorizontalGap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // y already includes the top margin, so only the bottom one is added.
    return y + rowHeight - Rect.y() + m.bottom();
}
