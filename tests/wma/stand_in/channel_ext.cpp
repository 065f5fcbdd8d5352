/*
 * Made-up codes for channel extension, kept in function statics because the returned trees point
 * into them.
 */
#include "wma/stand_in/tables.h"

namespace vemo::test {

const PrefixCode& pair_scale_code(bool is_predicted) {
  static const PrefixCode absolute(13, 3, 4);
  static const PrefixCode predicted(14, 2, 6);
  return is_predicted ? predicted : absolute;
}

wma::channel_ext::Codes stand_in_channel_ext_codes() {
  return {pair_scale_code(false).tree(), pair_scale_code(true).tree()};
}

}  // namespace vemo::test
