#include "foundation/ui/GroupedHeaderView.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace qx {

GroupedHeaderView::GroupedHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void GroupedHeaderView::addGroup(const QString &title, int firstLogical, int lastLogical)
{
    groups_.append({title, firstLogical, lastLogical});
    // The view sizes its header from the hint only when told the geometry changed.
    Q_EMIT geometriesChanged();
    viewport()->update();
}

const GroupedHeaderView::Group *GroupedHeaderView::groupOf(int logicalIndex) const
{
    const int visual = visualIndex(logicalIndex);
    for (const Group &g : groups_)
        if (visual >= visualIndex(g.first) && visual <= visualIndex(g.last))
            return &g;
    return nullptr;
}

QString GroupedHeaderView::groupTitle(int logicalIndex) const
{
    const Group *g = groupOf(logicalIndex);
    return g ? g->title : QString();
}

QSize GroupedHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (!groups_.isEmpty())
        // Each line takes a full text line with the style's margins, or accents are cut.
        size.setHeight(2 * (fontMetrics().height() + 12));
    return size;
}

QRect GroupedHeaderView::bandOf(const Group &group, int height) const
{
    int left = -1;
    int right = -1;
    for (int visual = visualIndex(group.first); visual <= visualIndex(group.last); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        const int x = sectionViewportPosition(logical);
        if (left < 0)
            left = x;
        right = x + sectionSize(logical);
    }
    return left < 0 ? QRect() : QRect(left, 0, right - left, height);
}

void GroupedHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const Group *group = groupOf(logicalIndex);
    if (!group) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int upper = rect.height() / 2;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::Middle;

    // The group's title is drawn over the whole band and clipped to this column, so that the
    // columns together show it once, centred over the group.
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), upper));
    option.rect = bandOf(*group, upper);
    option.text = group->title;
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();

    painter->save();
    option.rect = QRect(rect.left(), rect.top() + upper, rect.width(), rect.height() - upper);
    option.text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

} // namespace qx
