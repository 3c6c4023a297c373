#pragma once
// An operation refused for a reason the user is to read as it stands (no
// "Error:" in front, nothing written): ShowError shows the text alone.

#include <QString>
#include <stdexcept>

namespace kelvo {

class RefusedError : public std::runtime_error {
  public:
    explicit RefusedError(const QString& text);
    ~RefusedError() override;
    QString text() const { return m_text; }

  private:
    QString m_text;
};

}  // namespace kelvo
