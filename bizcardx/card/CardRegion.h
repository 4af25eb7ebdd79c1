// The card's own borders and printed rules on the working-scale edge map.
#pragma once

#include <cstdint>
#include <vector>

#include "Bilevel.h"

// Finds a straight border near each side, clears the edges outside it and
// narrows the box; skewCheck 0 when the borders say the card lies square.
int32_t Card_FindCardBorders(uint8_t* map, int sw, int sh, CardBox* box, int16_t* skewCheck);

struct EdgeImageView {
  int width;
  int height;
  int stride;
  int left;
  int right;
  int top;
  int bottom;
  uint8_t* bits;
};

struct RuleSegment {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

struct RuleSegmentList {
  RuleSegment* items = nullptr;
  int16_t count = 0;
  int16_t capacity = 0;
  ~RuleSegmentList();
};

int32_t Card_GrowRuleList(RuleSegmentList* list);
int32_t Card_FindRowRules(RuleSegmentList* list, const EdgeImageView& view, int row);
int32_t Card_FindColumnRules(RuleSegmentList* list, const EdgeImageView& view, int column);
void Card_MergeRules(RuleSegmentList* list, int xTolerance, int yTolerance);
void Card_DropShortRules(RuleSegmentList* list, int minimum, char axis);
void Card_EraseHorizontalRules(const RuleSegmentList* list, const EdgeImageView& view);
void Card_EraseVerticalRules(const RuleSegmentList* list, const EdgeImageView& view);
int32_t Card_RemoveHorizontalRules(const EdgeImageView& view);
int32_t Card_RemoveVerticalRules(const EdgeImageView& view);
// Erases long horizontal, then vertical rules inside the box.
int32_t Card_RemoveRules(uint8_t* map, int sw, int sh, const CardBox& box);
