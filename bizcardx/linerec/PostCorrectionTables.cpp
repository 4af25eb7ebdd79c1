/*
 * Holds the correction tables as plain text and hands them out as spans over static arrays, which
 * stay valid for the whole run. Entries are tried in the order written, so where two match at the
 * same position the earlier one wins.
 */
#include "PostCorrectionTables.h"

namespace {

// from plus the replacement's length must stay within the pattern. co,lttl with from = 5 has its
// last two cells overwritten and becomes co,ltd.
constexpr InPlaceCorrection kInPlace[] = {
    {u"z司", 0, u"公"},       {u"鄄编", 0, u"邮"},     {u"得真", 0, u"传"},
    {u"秉亚", 0, u"东"},      {u"同址", 0, u"网"},     {u"料技", 0, u"科"},
    {u"1晾", 0, u"北京"},     {u"d晾", 0, u"北京"},    {u"得真机", 0, u"传"},
    {u"停真机", 0, u"传"},    {u"律真机", 0, u"传"},   {u"得员机", 0, u"传真"},
    {u"靳加坡", 0, u"新"},    {u"经埋", 1, u"理"},     {u"协埋", 1, u"理"},
    {u"网真", 1, u"页"},      {u"电防", 1, u"话"},     {u"深训", 1, u"圳"},
    {u"邮稻", 1, u"箱"},      {u"信稻", 1, u"箱"},     {u"产晶", 1, u"品"},
    {u"传直", 1, u"真"},      {u"传滇", 1, u"真"},     {u"俏呼", 0, u"传"},
    {u"电话二", 2, u":"},     {u"传真二", 2, u":"},    {u"电引言箱", 1, u"子信"},
    {u"统-编号", 1, u"一"},   {u"统l编号", 1, u"一"},  {u"钢锣湾", 0, u"铜"},
    {u"fox:", 1, u"a"},       {u"l程师", 0, u"工"},    {u"tcl:", 1, u"e"},
    {u"co,lttl", 5, u"d."},
};

// kept plus replaced must stay within the pattern, with at least one cell replaced. .corn keeps
// .co and trades rn for m, giving .com; te1 swaps one cell for one, so its length stays.
constexpr ResizingCorrection kResizing[] = {
    {u"旧晾", 0, 2, u":北京"},  {u"-部", 0, 1, u"一"},     {u"i-.海", 0, 3, u"上"},
    {u"中,c:", 1, 3, u"心"},    {u"中,cj", 1, 3, u"心"},   {u".corn", 3, 2, u"m"},
    {u"vvww", 0, 2, u"w"},      {u"wvvw", 1, 2, u"w"},     {u"wwvv", 2, 2, u"w"},
    {u"tp:u", 3, 1, u"//"},     {u"tp:h", 3, 1, u"//"},    {u"tp:ii", 3, 2, u"//"},
    {u"tp:ll", 3, 2, u"//"},    {u"rrei:", 0, 4, u"tel"},  {u"te1", 2, 1, u"l"},
    {u"vwvw", 0, 4, u"www"},    {u"wvwv", 0, 4, u"www"},   {u"httpy", 4, 1, u"://"},
    {u"mo'oile", 2, 2, u"b"},   {u"ww'n", 2, 2, u"w"},     {u"fah", 2, 1, u"x"},
    {u"rnail", 0, 2, u"m"},     {u"fa)c", 2, 2, u"x"},     {u"lu话:", 0, 2, u"电"},
    {u"o.bax", 3, 1, u"o"},     {u"td:", 1, 1, u"el"},     {u"'vww.", 0, 2, u"w"},
};

}  // namespace

std::span<const InPlaceCorrection> Card_InPlaceCorrections() { return kInPlace; }
std::span<const ResizingCorrection> Card_ResizingCorrections() { return kResizing; }
