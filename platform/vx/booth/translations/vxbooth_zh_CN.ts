<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>vxPropertyDialog</name>
    <message><source>%1 properties</source><translation>%1 属性</translation></message>
    <message><source>This camera has no adjustable controls.</source><translation>此摄像头没有可调节的项目。</translation></message>
    <message><source>Close</source><translation>关闭</translation></message>
    <message><source>Defaults</source><translation>默认值</translation></message>
    <message><source>Virtual Camera</source><translation>虚拟摄像头</translation></message>
    <message><source>Exposure (log2 s)</source><translation>曝光 (log2 秒)</translation></message>
    <message><source>Focus</source><translation>对焦</translation></message>
    <message><source>Brightness</source><translation>亮度</translation></message>
    <message><source>Contrast</source><translation>对比度</translation></message>
    <message><source>Saturation</source><translation>饱和度</translation></message>
    <message><source>Hue</source><translation>色调</translation></message>
    <message><source>Gamma</source><translation>伽马</translation></message>
    <message><source>Gain</source><translation>增益</translation></message>
    <message><source>Sharpness</source><translation>锐度</translation></message>
    <message><source>Backlight Compensation</source><translation>背光补偿</translation></message>
    <message><source>Power Line Frequency</source><translation>电源频率</translation></message>
    <message><source>White Balance Temperature</source><translation>白平衡色温</translation></message>
    <message><source>White Balance Temperature, Auto</source><translation>自动白平衡</translation></message>
    <message><source>Exposure, Auto</source><translation>自动曝光</translation></message>
    <message><source>Exposure (Absolute)</source><translation>曝光 (绝对值)</translation></message>
    <message><source>Focus, Auto</source><translation>自动对焦</translation></message>
    <message><source>Focus (absolute)</source><translation>对焦 (绝对值)</translation></message>
    <message><source>Zoom, Absolute</source><translation>缩放</translation></message>
</context>
</TS>
