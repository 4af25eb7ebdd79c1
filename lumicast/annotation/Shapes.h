// The shapes drawn over the camera picture. Each draws itself on a painter
// in drawing (frame) coordinates.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

class annoObj {
 public:
  virtual ~annoObj() = default;
  virtual void draw(QPainter* painter) = 0;

  int type = 3;  // the tool that made the shape
  bool active = false;
};

class shapeRectangle : public annoObj {
 public:
  void draw(QPainter* painter) override;
  QRect rect;
  double penWidth = 0;
  QColor color;
};

class shapeOval : public shapeRectangle {
 public:
  void draw(QPainter* painter) override;
};

class shapeLine : public annoObj {
 public:
  void draw(QPainter* painter) override;
  std::vector<QPoint> points;
  double penWidth = 0;
  QColor color;
};

class shapeText : public annoObj {
 public:
  void draw(QPainter* painter) override;
  int left = 0, top = 0, right = -1, bottom = -1;
  QString text;
  int pointSize = 0;
  QColor color;
};

// Reserved eraser shapes: no tool button makes them and they draw nothing.
class shapeEraser1 : public annoObj {
 public:
  void draw(QPainter*) override {}
  QRect rect;
  std::vector<QRect> squares;
};

class shapeEraser2 : public annoObj {
 public:
  void draw(QPainter*) override {}
  QRect rect;
};
