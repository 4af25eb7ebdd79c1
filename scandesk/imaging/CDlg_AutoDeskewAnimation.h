// The deskew animation (dialog 194): over a snapshot of the screen, the
// straightened page is drawn where the document lay in the live picture,
// tilted by the detected skew, turned level in 2-degree steps and then
// flown, shrinking, toward the page list; then the dialog closes itself.
// A timer drives the frames on the dialog's own thread.
#pragma once

#include <QImage>
#include <QTimer>
#include <opencv2/core.hpp>
#include <vector>

#include "dialogbase/SkinnedDialog.h"
#include "imaging/core/DeskewAnimationSteps.h"

class BatchHost;

class CDlg_AutoDeskewAnimation : public SkinnedDialog {
 public:
  static constexpr int IDD = 194;
  static constexpr UINT WM_DESKEW_ANIM_RUN = 0x2AAD;
  static constexpr UINT WM_DESKEW_ANIM_REDRAW = 0x2AAE;

  // host: the main window it works for; without one it leaves the pages alone.
  CDlg_AutoDeskewAnimation(BatchHost* host, QWidget* parent);
  ~CDlg_AutoDeskewAnimation() override;

  // Degrees; sets the start and the current angle.
  void SetDeskewAngle(float degrees);
  // The straightened page, scaled to 600 pixels wide (1, 3 or 4 channels).
  // The eight corner coordinates are accepted and not used.
  void SetDeskewImage(const cv::Mat& image, const int* corners);
  // Maps the detected corners of a srcW x srcH capture into the camera
  // panel's display rectangle.
  void GetDeskewPreviewPoint(int srcW, int srcH, const cv::Point corners[4]);
  scandesk::imaging::AnimRect GetImageShowRect();

  // Runs the animation from the start (hidden button 1002).
  void RunAnimation();

  const QImage& PageImage() const { return m_pageImage; }
  const QImage& Canvas() const { return m_canvas; }
  float CurrentAngle() const { return m_fCurAngle; }
  // The frames drawn so far and the angles the turn went through.
  int FramesDrawn() const { return m_nFrames; }
  const std::vector<float>& AnglesDrawn() const { return m_anglesDrawn; }
  const scandesk::imaging::AnimPoint* DeskewPoints() const { return m_ptDeskewSrc; }
  const scandesk::imaging::AnimRect& ImageRect() const { return m_rcImageShowRectSrc; }
  // The page list's screen rectangle and page count the flight aims at;
  // by default read from the main window.
  void SetFlightTarget(const scandesk::imaging::AnimRect& pageList, int pageCount);

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  BatchHost* m_host;

  void InitDlg();
  void DrawFrame(bool rotated, float angle, const QRect& target);
  void NextFrame();
  void Close();

  struct Frame {
    bool rotated = true;
    float angle = 0;
    QRect target;
  };

  QImage m_canvas, m_background, m_pageImage;
  float m_fStartAngle = 999.0f;
  float m_fCurAngle = 999.0f;
  scandesk::imaging::AnimPoint m_ptDeskewSrc[4];
  scandesk::imaging::AnimRect m_rcImageShowRectSrc;
  scandesk::imaging::AnimRect m_rcPageList;
  int m_nPageCount = 0;
  bool m_bFlightTargetSet = false;
  QPoint m_origin;  // screen position of the dialog's client area
  QTimer m_timer;
  std::vector<Frame> m_frames;
  size_t m_nextFrame = 0;
  int m_nFrames = 0;
  std::vector<float> m_anglesDrawn;

};
