#pragma once

#include <QWidget>

namespace qx {

// The suite's picture, drawn rather than loaded so the programs carry no image files.
class LogoWidget : public QWidget {
    Q_OBJECT
public:
    explicit LogoWidget(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qx
