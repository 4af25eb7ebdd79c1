/*
 * Holds the character-pair rules as static text and hands them out as spans. Card_FixPairTable
 * walks the first three tables while records are being added, and Card_FixBandPairs walks the last
 * one over the whole band. Both turn the characters into class codes as they compare, and stop at
 * the first rule that applies, so table order is priority.
 */
#include "chinese/CorrectionTables.h"

namespace {

// The partner decides the repair: 追 becomes 进 both after 推 and before 出, but stays elsewhere.
constexpr PairRewrite kEmission[] = {
    {u"经坪", u"经理"}, {u"高圾", u"高级"}, {u"夏憨", u"夏慤"}, {u"电瞩", u"电脑"},
    {u"营叶", u"营业"}, {u"手玑", u"手机"}, {u"办小", u"办事"}, {u"邮玛", u"邮码"},
    {u"推追", u"推进"}, {u"大蔓", u"大厦"}, {u"大廛", u"大厦"}, {u"大嚏", u"大厦"},
    {u"广塲", u"广场"}, {u"电傅", u"电传"}, {u"代辨", u"代办"}, {u"绣褥", u"绣码"},
    {u"髓育", u"体育"}, {u"于呼", u"寻呼"}, {u"吸务", u"服务"}, {u"茎中", u"华中"},
    {u"渖阳", u"沈阳"}, {u"追出", u"进出"}, {u"圃传", u"图传"}, {u"傅呼", u"传呼"},
    {u"t挂", u"电挂"},
};

constexpr const char16_t* kPromoteFirst[] = {
    u"宣武", u"栢宜", u"软件", u"中国", u"手提", u"手机", u"传呼", u"主任", u"银行", u"图文",
    u"四川", u"进出", u"合作", u"大厦", u"邮编", u"香港", u"海信", u"邮政", u"董事", u"栏目",
};

// 邮 has two entries, so 编 is looked for before 件.
constexpr const char16_t* kPromoteSecond[] = {
    u"工业", u"九龙", u"柯达", u"传呼", u"邮编", u"栢宜", u"寻呼", u"公司", u"邮件",
    u"友碁", u"宏碁", u"北京", u"计算", u"直线", u"通讯", u"深圳", u"有限", u"经营",
    u"企业", u"电脑", u"发展", u"证券", u"部门", u"项目", u"市场",
};

constexpr PairRewrite kBand[] = {
    {u"科畏", u"科长"}, {u"内隶", u"内线"}, {u"事畏", u"事长"}, {u"呼畔", u"呼寻"},
    {u"分袜", u"分机"}, {u"手袜", u"手机"}, {u"民椎", u"民权"}, {u"包问", u"包间"},
    {u"力实", u"力宝"}, {u"有钱", u"有线"}, {u"街D", u"街口"}, {u"北铡", u"北侧"},
    {u"手搬", u"手机"}, {u"工棠", u"工业"}, {u"中团", u"中国"}, {u"和团", u"和国"},
    {u"广泉", u"广东"}, {u"广束", u"广东"}, {u"广策", u"广东"}, {u"行勤", u"行动"},
    {u"工厌", u"工厂"}, {u"协台", u"协合"}, {u"组台", u"组合"}, {u"信箣", u"信箱"},
    {u"信籍", u"信箱"}, {u"呼村", u"呼机"}, {u"畜港", u"香港"}, {u"绢址", u"网址"},
    {u"双显", u"汉显"}, {u"[业", u"工业"}, {u"恰隆", u"怡隆"}, {u"蚤件", u"邮件"},
    {u"那件", u"邮件"}, {u"溶阳", u"沈阳"}, {u"傅士", u"博士"}, {u"暮司", u"公司"},
    {u"父司", u"公司"}, {u"力机", u"分机"}, {u"田子", u"电子"}, {u"雷脑", u"电脑"},
    {u"中脑", u"电脑"}, {u"鸟沙", u"乌沙"}, {u"楼理", u"经理"}, {u"斗呼", u"寻呼"},
    {u"束莞", u"东莞"}, {u"策莞", u"东莞"}, {u"纲页", u"网页"}, {u"胺份", u"股份"},
    {u"B本", u"日本"}, {u"裂造", u"制造"}, {u"火街", u"大街"}, {u"火厦", u"大厦"},
    {u"人厦", u"大厦"}, {u"逮东", u"远东"}, {u"达东", u"远东"}, {u"违东", u"远东"},
    {u"达洋", u"远洋"},
};

}  // namespace

// The arrays have static storage, so the spans stay valid for the whole run.
std::span<const PairRewrite> Card_EmissionPairs() { return kEmission; }
std::span<const char16_t* const> Card_PromoteFirstPairs() { return kPromoteFirst; }
std::span<const char16_t* const> Card_PromoteSecondPairs() { return kPromoteSecond; }
std::span<const PairRewrite> Card_BandPairs() { return kBand; }
