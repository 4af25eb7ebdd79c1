// Words of the card's fields: labels, the 56 nations, authority words and
// the two sexes. Their adjacent characters feed the pair lists; their
// characters the field lists.
#pragma once

#include <string>
#include <vector>

namespace idscanx::model {

const std::vector<std::u16string>& CardLabels();
const std::vector<std::u16string>& NationNames();  // without the trailing 族
const std::vector<std::u16string>& AuthorityWords();

}  // namespace idscanx::model
