// Connected components of packed 1-bit images: the component set with its
// run table, 8-connected run labelling with the handling of underlines, the
// setting aside of small marks, specks, and merging of neighbours.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Containers.h"
#include "Records.h"

struct LatinRunContext;

struct LatinComponent;

// One horizontal run of ink; owner is null for the runs a merge adds.
struct LatinRun {
  int16_t firstColumn;
  int16_t lastColumn;
  int16_t row;
  LatinComponent* owner;
};

// Made with Latin_NewComponent; a component list owns its components.
struct LatinComponent {
  LatinBox box{};
  int32_t pixels = 0;  // 32-bit: a component may hold more than 32,767 pixels
  int32_t used = 0;
  std::vector<LatinRun*> runs;  // point into the set's run table (none after a fast build)
  // Leftmost column with its topmost row, rightmost with topmost, leftmost
  // with bottommost, rightmost with bottommost. While labelling,
  // refPoints[0].x is the status (-1 dropped).
  LatinPoint refPoints[4]{};
};

struct ComponentSet {
  std::vector<uint8_t> bits;  // while the set is built
  int16_t width;
  int16_t height;
  int16_t bytesPerRow;
  int32_t runCount;  // 32-bit: the table holds up to 80,000 runs
  LatinComponentList components;
  LatinComponentList asides;
  std::unique_ptr<LatinRun[]> runTable;  // runCapacity entries, made for each labelling
  int32_t runCapacity;
  LatinBox box;
  int16_t extra[2];
};

void Latin_InitComponentSet(ComponentSet* set);
int Latin_BuildComponents(LatinRunContext& run, ComponentSet* set, const uint8_t* image, int width, int height,
                          int minimumSize, int topLimit);
// rows and columns of the tallest component as packed pairs (low half first).
int Latin_BuildComponentsFast(ComponentSet* set, const uint8_t* image, int width, int height, uint32_t* outRows,
                              uint32_t* outColumns);
LatinComponent* Latin_NewComponent();
void Latin_FreeComponent(LatinComponent* component);
void Latin_FreeComponents(ComponentSet* set);
void Latin_DropSmallComponents(LatinComponentList* list, int rowLimit, int sizeLimit);
// Takes component index out of the set (clearing its bits while the set
// still has them); null when index is out of range.
std::unique_ptr<LatinComponent> Latin_RemoveComponent(ComponentSet* set, int index);
void Latin_SortComponentsByLeft(ComponentSet* set);
void Latin_ComponentExtremes(LatinComponent* component);
void Latin_ComponentClosestPoints(const LatinComponent* a, const LatinComponent* b, LatinPoint* out);

int Latin_LabelComponents(LatinRunContext& run, ComponentSet* set);
int Latin_LabelComponentsFast(ComponentSet* set, uint32_t* outRows, uint32_t* outColumns);
void Latin_SetAsideComponents(ComponentSet* set, int maxWidth, int maxHeight, int topLimit);
void Latin_DropSpecks(LatinRunContext& run, ComponentSet* set, int row);
void Latin_TruncateComponentsAtRow(ComponentSet* set, int row);
int Latin_MergeNeighbourComponents(LatinRunContext& run, ComponentSet* set);

// Labelling status of a component (-1 dropped), kept in its first point.
inline int16_t& Latin_ComponentStatus(LatinComponent* c) { return c->refPoints[0].x; }

inline int Latin_ComponentWidth(const LatinComponent* c) { return c->box.right - c->box.left + 1; }
inline int Latin_ComponentHeight(const LatinComponent* c) { return c->box.bottom - c->box.top + 1; }
