#include "common/Refused.h"

namespace kelvo {

// Defined here so that the type is one and the same in every library that
// throws or catches it.
RefusedError::RefusedError(const QString& text)
    : std::runtime_error(text.toStdString()), m_text(text) {}

RefusedError::~RefusedError() = default;

}  // namespace kelvo
