#pragma once

#include <QHeaderView>
#include <QList>

namespace qx {

// A horizontal grid header with titles over groups of columns ("WARTOŚĆ" over net, VAT and
// gross): the header takes two lines; a grouped column shows the group's title across the
// group in the upper line and its own title below, other columns use both lines.
class GroupedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GroupedHeaderView(QWidget *parent = nullptr);

    // Groups logical columns first..last (in view order) under the title.
    void addGroup(const QString &title, int firstLogical, int lastLogical);
    // The group title over a logical column, "" for none.
    QString groupTitle(int logicalIndex) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    struct Group {
        QString title;
        int first, last;
    };
    const Group *groupOf(int logicalIndex) const;
    // The band the group takes in the viewport, over its visible columns.
    QRect bandOf(const Group &group, int height) const;

    QList<Group> groups_;
};

} // namespace qx
