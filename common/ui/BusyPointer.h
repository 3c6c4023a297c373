#pragma once
// The hourglass pointer while a window works.

namespace kelvo {

// The hourglass pointer for the life of the object.
class BusyPointer {
  public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    // Shows the ordinary pointer again (before a question), and back.
    void pause();
    void resume();

  private:
    bool m_on = false;
};

}  // namespace kelvo
