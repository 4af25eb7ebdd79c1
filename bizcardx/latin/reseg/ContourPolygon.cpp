/*
 * Joins the two contours of a piece into a closed, doubly linked ring of nodes and thins it to a
 * polygon. The kPolyVertex flag carries the result between the steps: chain directions propose
 * corners, chords that deviate too far add more, and the ring is then relinked through the flagged
 * nodes. The steps must run in that order, since marking and splitting walk the full ring. The
 * links are raw pointers into one vector, which has to outlive the polygon.
 */
#include "reseg/ContourPolygon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "CellContours.h"

namespace {

constexpr int64_t kWeightMax = 20;
constexpr int64_t kWeightMean = 30;
constexpr int kMaxChordExtent = 126;

int Dir8(int d) { return ((d % 8) + 8) % 8; }
bool IsVertex(const LatinPolyNode* n) { return (n->flags & kPolyVertex) != 0; }
// The direction turns by two or more steps.
bool Sharp(int from, int to) { return Dir8(to - from + 1) >= 3; }
int64_t Dist2(const LatinPolyNode* a, const LatinPolyNode* b) {
  const int64_t dx = a->x - b->x, dy = a->y - b->y;
  return dx * dx + dy * dy;
}

int ListOfKind(uint8_t kind) {
  switch (kind) {
    case kPolyLower: return kLatinLowerContour;
    case kPolyUpper: return kLatinUpperContour;
    case kPolyLowerOpposite: return kLatinLowerOpposites;
    case kPolyUpperOpposite: return kLatinUpperOpposites;
    default: return -1;
  }
}

}  // namespace

// Takes the lower contour forwards and the upper one backwards, so the ring goes once round the
// outline. A node's direction is that of the step leaving it, which on the lower side is stored
// with the following point.
std::vector<LatinPolyNode> Latin_BuildContourRing(LatinCell* piece) {
  const int nl = Latin_ContourCount(piece->contourLists[kLatinLowerContour]);
  const int nu = Latin_ContourCount(piece->contourLists[kLatinUpperContour]);
  if (nl == 0 || nu == 0) return {};
  const LatinContourPoint* lower = Latin_CellContour(piece, kLatinLowerContour);
  const LatinContourPoint* upper = Latin_CellContour(piece, kLatinUpperContour);
  const int n = nl + nu + 2;
  std::vector<LatinPolyNode> ring(static_cast<size_t>(n), LatinPolyNode{});
  auto set = [&](int i, LatinPoint p, int index, int dir, uint8_t kind) {
    ring[i].x = p.x;
    ring[i].y = p.y;
    ring[i].index = index;
    ring[i].direction = static_cast<uint8_t>(Dir8(dir));
    ring[i].kind = kind;
  };
  // The piece's third reference point starts the lower contour, its first
  // the upper; neither is a contour point.
  set(0, piece->piecePoints[2][0], -1, lower[0].direction, 0);
  for (int i = 0; i < nl; ++i)
    set(1 + i, {lower[i].x, lower[i].y}, i, i + 1 < nl ? lower[i + 1].direction : 2, kPolyLower);
  // Reading the upper contour from its end reverses each step, hence direction + 4 out of eight.
  // The index keeps the place in the stored list, not in the ring.
  for (int i = 0; i < nu; ++i) {
    const int k = nu - 1 - i;
    set(1 + nl + i, {upper[k].x, upper[k].y}, k, upper[k].direction + 4, kPolyUpper);
  }
  set(n - 1, piece->piecePoints[0][0], -1, 6, 0);
  for (int i = 0; i < n; ++i) {
    LatinPolyNode& a = ring[i];
    a.next = &ring[(i + 1) % n];
    a.prev = &ring[(i + n - 1) % n];
    a.stepX = static_cast<int16_t>(a.next->x - a.x);
    a.stepY = static_cast<int16_t>(a.next->y - a.y);
  }
  // Returning moves the buffer or builds it in place, so the links stay valid; a copy would link
  // into the old block.
  return ring;
}

void Latin_MarkDominantPoints(LatinPolyNode* ring, int size, int limit) {
  // a. The first node where the chain turns.
  LatinPolyNode* start = nullptr;
  LatinPolyNode* p = ring;
  // The second test also catches a quarter turn spread over two steps, such as directions 0, 1, 2,
  // where no single step is sharp.
  for (int i = 0; i < size && start == nullptr; ++i, p = p->next) {
    const int diff = Dir8(p->prev->direction - p->next->direction);
    if (Sharp(p->prev->direction, p->direction) || diff == 2 || diff == 6) start = p;
  }
  if (start == nullptr) return;
  start->flags |= kPolyVertex;
  // b. Past every straight run to the next turn; one turn round the ring.
  int steps = 0;
  for (LatinPolyNode* v = start; steps < size;) {
    LatinPolyNode* node = v->next;
    ++steps;
    // Comparing both neighbours skips a one-node wobble too: in 2, 3, 2 the middle node is passed.
    while (node != start && node->prev->direction == node->next->direction && steps < size) {
      node = node->next;
      ++steps;
    }
    if (node == start || steps >= size) break;
    if ((Sharp(node->direction, node->next->direction) || node->direction == v->direction) && node->next != start) {
      node = node->next;
      ++steps;
    }
    node->flags |= kPolyVertex;
    v = node;
  }
  // c. Thin out vertices that lie close together.
  std::vector<LatinPolyNode*> v;
  p = start;
  for (int i = 0; i < size; ++i, p = p->next)
    if (IsVertex(p)) v.push_back(p);
  // Squared distance up to which two vertices count as close: 4 for limits up to 450, 14 for a
  // limit of 1600.
  const int64_t D = static_cast<int64_t>(std::max(limit, 450)) * 400 / 44000;
  size_t i = 0;
  for (size_t walked = 0, total = v.size(); v.size() >= 4 && walked < total; ++walked) {
    const size_t n = v.size();
    i %= n;
    LatinPolyNode *prev = v[(i + n - 1) % n], *a = v[i], *b = v[(i + 1) % n], *c = v[(i + 2) % n];
    if (Dist2(a, b) > D) {
      ++i;
      continue;
    }
    const size_t drop = Dist2(b, c) < Dist2(prev, a) ? (i + 1) % n : i;
    v[drop]->flags &= static_cast<uint8_t>(~kPolyVertex);
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(drop));
    // Only a wrapped b, at index 0, lies before i; its removal shifts the list by one.
    if (drop < i) --i;
  }
}

// Works through a stack of spans instead of recursing. The nodes between a and b are measured
// against the line a-b; when the chord fails, the farthest one becomes a vertex and the joint of
// two shorter spans.
void Latin_SplitChainAtDeviation(LatinPolyNode* from, LatinPolyNode* to, int limit, int size) {
  std::vector<std::pair<LatinPolyNode*, LatinPolyNode*>> spans{{from, to}};
  while (!spans.empty()) {
    auto [a, b] = spans.back();
    spans.pop_back();
    int64_t dx = b->x - a->x, dy = b->y - a->y;
    // With a single vertex, from and to are the same node and there is no chord; the first step
    // that moves gives the line's direction instead.
    if (dx == 0 && dy == 0) {
      const LatinPolyNode* s = a;
      for (int k = 0; k < size && s->stepX == 0 && s->stepY == 0; ++k) s = s->next;
      dx = s->stepX;
      dy = s->stepY;
    }
    const int64_t L2 = dx * dx + dy * dy;
    if (L2 == 0) continue;  // a chain of one point: nothing to measure against
    int64_t M = -1, S = 0, n = 0;
    LatinPolyNode* far = nullptr;
    LatinPolyNode* p = a->next;
    for (int k = 0; p != b && k < size; ++k, p = p->next) {
      // The squared cross product is the squared distance times L2. For the chord (0,0)-(10,0) and
      // the point (5,2) it is 400, and m becomes 400 * 256 / 100 = 1024, too much for limit 1200.
      const int64_t cross = dx * (p->y - a->y) - dy * (p->x - a->x);
      const int64_t d = cross * cross;
      if (d > M) M = d, far = p;
      S += d;
      ++n;
    }
    if (n == 0) continue;
    const int64_t m = M * 256 / L2, s = S * 256 / (L2 * n);
    // The last condition splits a long chord even when it is straight.
    const bool whole = kWeightMax * m < 10 * static_cast<int64_t>(limit) &&
                       kWeightMean * s < 10 * static_cast<int64_t>(limit) &&
                       std::max(std::llabs(dx), std::llabs(dy)) < kMaxChordExtent;
    if (whole) continue;
    far->flags |= kPolyVertex;
    spans.emplace_back(a, far);
    spans.emplace_back(far, b);
  }
}

// Each round tests the chains between neighbouring vertices. Vertices are only added, so a further
// round with half the limit refines the earlier result.
int Latin_SimplifyRing(LatinPolyNode* ring, int size, int limit, LatinPolyNode** first) {
  LatinPolyNode* start = nullptr;
  LatinPolyNode* p = ring;
  for (int i = 0; i < size && start == nullptr; ++i, p = p->next)
    if (IsVertex(p) && !IsVertex(p->next)) start = p;
  if (start == nullptr) {
    p = ring;
    for (int i = 0; i < size && start == nullptr; ++i, p = p->next)
      if (IsVertex(p)) start = p;
  }
  if (start == nullptr) {
    start = ring;
    start->flags |= kPolyVertex;
  }
  auto vertices = [&] {
    int count = 0;
    LatinPolyNode* q = start;
    for (int i = 0; i < size; ++i, q = q->next) count += IsVertex(q) ? 1 : 0;
    return count;
  };
  for (;;) {
    LatinPolyNode* a = start;
    for (int walked = 0; walked < size;) {
      LatinPolyNode* b = a->next;
      ++walked;
      while (!IsVertex(b) && walked < size) {
        b = b->next;
        ++walked;
      }
      Latin_SplitChainAtDeviation(a, b, limit, size);
      if (b == start) break;
      a = b;
    }
    if (vertices() >= 3) break;
    // A ring of fewer than 3 distinct points never gets there: it stays as
    // it is once the limit is 0.
    limit /= 2;
    if (limit == 0) break;
  }
  // Relink through the vertices only.
  std::vector<LatinPolyNode*> v;
  // Collected in full before relinking, because this walk still needs the old links.
  p = start;
  for (int i = 0; i < size; ++i, p = p->next)
    if (IsVertex(p)) v.push_back(p);
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    v[i]->next = v[(i + 1) % n];
    v[i]->prev = v[(i + n - 1) % n];
    v[i]->stepX = static_cast<int16_t>(v[i]->next->x - v[i]->x);
    v[i]->stepY = static_cast<int16_t>(v[i]->next->y - v[i]->y);
  }
  *first = start;
  return limit;
}

std::vector<LatinPolyNode> Latin_ContourPolygon(LatinCell* piece, LatinPolyNode** ring) {
  *ring = nullptr;
  std::vector<LatinPolyNode> block = Latin_BuildContourRing(piece);
  if (block.empty()) return block;
  const int size = Latin_Size(block);
  const int h = piece->box.bottom - piece->box.top + 1;
  Latin_MarkDominantPoints(block.data(), size, h * h);
  // The floor of 1200 applies up to h = 34; from 35 rows on (1225) the height decides.
  Latin_SimplifyRing(block.data(), size, std::max(h * h, 1200), ring);
  return block;
}

// One neighbour may share the node's column, not both: 5, 5, 8 gives 1, while 5, 5, 5 and 5, 8, 5
// give 0.
int Latin_VertexColumnTrend(const LatinPolyNode* node) {
  const int a = node->prev->x, x = node->x, b = node->next->x;
  if (a <= x && x <= b && a < b) return 1;
  if (a >= x && x >= b && a > b) return -1;
  return 0;
}

// Going right and then down, (1,0) to (0,1), gives -90; going right and then up gives 90.
int Latin_VertexTurnAngle(const LatinPolyNode* node, const LatinPolyNode* previous, const LatinPolyNode* next) {
  const double ix = node->x - previous->x, iy = node->y - previous->y;
  const double ox = next->x - node->x, oy = next->y - node->y;
  // Rows grow downwards and the ring runs along the bottom to the right:
  // an inward turn has a positive cross product here.
  const double deg = std::atan2(-(ix * oy - iy * ox), ix * ox + iy * oy) * 180.0 / 3.14159265358979323846;
  int a = static_cast<int>(std::lround(deg));
  if (a <= -180) a += 360;
  return a;
}

// The index is also checked against the present length of the list, so a node whose contour has
// since become shorter gives null.
LatinContourPoint* Latin_VertexPoint(const LatinPolyNode* node, LatinCell* piece) {
  const int list = ListOfKind(node->kind);
  if (list < 0 || node->index < 0 || node->index >= Latin_ContourCount(piece->contourLists[list])) return nullptr;
  return &Latin_CellContour(piece, list)[node->index];
}

void Latin_MarkVertexPoint(const LatinPolyNode* node, uint8_t bits, LatinCell* piece) {
  if (LatinContourPoint* p = Latin_VertexPoint(node, piece)) p->flags |= bits;
}
