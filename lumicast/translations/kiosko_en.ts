<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>Kiosko</name>
    <message>
        <source>S1</source>
        <translation>Lumicast Video Booth</translation>
    </message>
</context>
<context>
    <name>QImageCompare</name>
    <message>
        <source>S2</source>
        <translation>Image comparison</translation>
    </message>
    <message>
        <source>S3</source>
        <translation>Actual size</translation>
    </message>
    <message>
        <source>S4</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>S5</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>S6</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>S7</source>
        <translation>Rotate left</translation>
    </message>
    <message>
        <source>S8</source>
        <translation>Rotate right</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>QImageCompareChild</name>
    <message>
        <source>S104</source>
        <translation>Take the camera picture</translation>
    </message>
    <message>
        <source>S105</source>
        <translation>Open a picture file</translation>
    </message>
    <message>
        <source>Open a picture</source>
        <translation>Open a picture</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Pictures</translation>
    </message>
</context>
<context>
    <name>QTitleBar</name>
    <message>
        <source>S9</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>S10</source>
        <translation>Maximise</translation>
    </message>
    <message>
        <source>S11</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>S12</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>S13</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>S14</source>
        <translation>Maximise</translation>
    </message>
</context>
<context>
    <name>QVideoView</name>
    <message>
        <source>No camera is connected.</source>
        <translation>No camera is connected.</translation>
    </message>
    <message>
        <source>S28</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>S29</source>
        <translation>The camera offers no picture sizes.</translation>
    </message>
    <message>
        <source>S30</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>S31</source>
        <translation>The camera does not offer the picture format this program needs.</translation>
    </message>
    <message>
        <source>S46</source>
        <translation>Screen recording</translation>
    </message>
    <message>
        <source>S47</source>
        <translation>The screen recording has been saved.</translation>
    </message>
    <message>
        <source>S48</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>S49</source>
        <translation>There is no camera picture to take yet.</translation>
    </message>
    <message>
        <source>S50</source>
        <translation>Lumicast</translation>
    </message>
    <message>
        <source>S51</source>
        <translation>Photo saved</translation>
    </message>
    <message>
        <source>S52</source>
        <translation>The photo was saved. Open it now?</translation>
    </message>
    <message>
        <source>S53</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>S54</source>
        <translation>The photo could not be saved.</translation>
    </message>
    <message>
        <source>The recorder could not make a %1 file of %2 × %3 pixels at %4 frames a second.</source>
        <translation>The recorder could not make a %1 file of %2 × %3 pixels at %4 frames a second.</translation>
    </message>
</context>
<context>
    <name>QViewBar</name>
    <message>
        <source>S55</source>
        <translation>Actual size</translation>
    </message>
    <message>
        <source>S56</source>
        <translation>Fit to window</translation>
    </message>
    <message>
        <source>S57</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>S58</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>S59</source>
        <translation>Rotate left</translation>
    </message>
    <message>
        <source>S60</source>
        <translation>Rotate right</translation>
    </message>
    <message>
        <source>S61</source>
        <translation>Camera properties</translation>
    </message>
    <message>
        <source>S62</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>S63</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>S64</source>
        <translation>Record video</translation>
    </message>
    <message>
        <source>S65</source>
        <translation>Edit video</translation>
    </message>
    <message>
        <source>S66</source>
        <translation>Record the screen</translation>
    </message>
    <message>
        <source>S67</source>
        <translation>Compare images</translation>
    </message>
    <message>
        <source>S68</source>
        <translation>Take a photo</translation>
    </message>
</context>
<context>
    <name>QWaterMarkWidget</name>
    <message>
        <source>S69</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>S70</source>
        <translation>On</translation>
    </message>
    <message>
        <source>S71</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>S72</source>
        <translation>Lumicast</translation>
    </message>
    <message>
        <source>S73</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>S74</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>S75</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>S76</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>S77</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>S78</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>S79</source>
        <translation>Opaque</translation>
    </message>
    <message>
        <source>S80</source>
        <translation>Transparency</translation>
    </message>
    <message>
        <source>S81</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>S82</source>
        <translation>Photos will carry the watermark.</translation>
    </message>
    <message>
        <source>S83</source>
        <translation>Photos will be taken without a watermark.</translation>
    </message>
    <message>
        <source>S106</source>
        <translation>Click the picture to place the text, the dial to set its angle.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>textInputDialog</name>
    <message>
        <source>S84</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>S85</source>
        <translation>At most 20 characters.</translation>
    </message>
</context>
<context>
    <name>Annotation</name>
    <message>
        <source>S86</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>87</source>
        <translation>Enter the text:</translation>
    </message>
    <message>
        <source>S88</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>S89</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>AnnotationToolBar</name>
    <message>
        <source>S90</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>S91</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>S92</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>S93</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>S94</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>S95</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>S96</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>S97</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>S98</source>
        <translation>Finish</translation>
    </message>
</context>
<context>
    <name>AnnotationToolBarItemEraser</name>
    <message>
        <source>S99</source>
        <translation>Thin</translation>
    </message>
    <message>
        <source>S100</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>S101</source>
        <translation>Thick</translation>
    </message>
    <message>
        <source>S102</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>AnnotationToolBarItemLine</name>
    <message>
        <source>S99</source>
        <translation>Thin</translation>
    </message>
    <message>
        <source>S100</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>S101</source>
        <translation>Thick</translation>
    </message>
    <message>
        <source>S102</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>AnnotationToolBarItemText</name>
    <message>
        <source>S102</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>S103</source>
        <translation>Size</translation>
    </message>
</context>
<!-- The recordings. -->
<context>
    <name>QVideoView</name>
    <message>
        <source>S32</source>
        <translation>Video recording</translation>
    </message>
    <message>
        <source>S33</source>
        <translation>Video recording is not available.</translation>
    </message>
    <message>
        <source>S34</source>
        <translation>Video recording</translation>
    </message>
    <message>
        <source>S35</source>
        <translation>The recorder could not be created.</translation>
    </message>
    <message>
        <source>S36</source>
        <translation>Video recording settings</translation>
    </message>
    <message>
        <source>S37</source>
        <translation>Video recording</translation>
    </message>
    <message>
        <source>S38</source>
        <translation>The video file could not be prepared.</translation>
    </message>
    <message>
        <source>S39</source>
        <translation>Video recording</translation>
    </message>
    <message>
        <source>S40</source>
        <translation>The recording could not be started.</translation>
    </message>
    <message>
        <source>S41</source>
        <translation>Video recording</translation>
    </message>
    <message>
        <source>S42</source>
        <translation>The video has been saved in </translation>
    </message>
    <message>
        <source>S43</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>S44</source>
        <translation>Video recording</translation>
    </message>
    <message>
        <source>S45</source>
        <translation>The recording could not be stopped.</translation>
    </message>
</context>
<context>
    <name>QVideoRecordCfg</name>
    <message>
        <source>S15</source>
        <translation>Change...</translation>
    </message>
    <message>
        <source>S16</source>
        <translation>Save to</translation>
    </message>
    <message>
        <source>S17</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>S18</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>S19</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>S20</source>
        <translation>High</translation>
    </message>
    <message>
        <source>S21</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>S22</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>S23</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>S24</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>S25</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>S26</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Open Directory</source>
        <translation>Choose a folder</translation>
    </message>
</context>
<context>
    <name>QScreenRecRect</name>
    <message>
        <source>107</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>Screen recording</source>
        <translation>Screen recording</translation>
    </message>
    <message>
        <source>The screen recording could not be started.</source>
        <translation>The screen recording could not be started.</translation>
    </message>
    <message>
        <source>The file path is too long for a recording.</source>
        <translation>The file path is too long for a recording.</translation>
    </message>
    <message>
        <source>The screen recording could not be saved.</source>
        <translation>The screen recording could not be saved.</translation>
    </message>
    <message>
        <source>%1 × %2 pixels</source>
        <translation>%1 × %2 pixels</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>Save the screen recording as</source>
        <translation>Save the screen recording as</translation>
    </message>
</context>
</TS>
