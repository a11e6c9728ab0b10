object Form1: TForm1
  Left = 243
  Top = 153
  Width = 284
  Height = 117
  Caption = 'ZARVEL!'
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object DXDraw1: TDXDraw
    Left = 0
    Top = 0
    Width = 276
    Height = 90
    AutoInitialize = True
    AutoSize = True
    Color = clBtnFace
    Display.BitCount = 16
    Display.FixedBitCount = True
    Display.FixedRatio = True
    Display.FixedSize = True
    Options = [doAllowReboot, doWaitVBlank, doCenter, do3D, doRetainedMode, doHardware, doSelectDriver, doZBuffer]
    SurfaceHeight = 90
    SurfaceWidth = 276
    Align = alClient
    TabOrder = 0
  end
  object DXImageList1: TDXImageList
    DXDraw = DXDraw1
    Items = <
      item
        Name = 'zarvel'
        PatternHeight = 0
        PatternWidth = 0
        Picture.Data = {00FF}
        SystemMemory = False
        Transparent = True
        TransparentColor = clBlack
      end
      item
        Name = 'pesnica1'
        PatternHeight = 0
        PatternWidth = 0
        Picture.Data = {00FF}
        SystemMemory = False
        Transparent = True
        TransparentColor = clBlack
      end
      item
        Name = 'pesnica2'
        PatternHeight = 0
        PatternWidth = 0
        Picture.Data = {00FF}
        SystemMemory = False
        Transparent = True
        TransparentColor = clBlack
      end
      item
        Name = 'pesnica3'
        PatternHeight = 0
        PatternWidth = 0
        Picture.Data = {00FF}
        SystemMemory = False
        Transparent = True
        TransparentColor = clBlack
      end
      item
        Name = 'pesnica4'
        PatternHeight = 0
        PatternWidth = 0
        Picture.Data = {00FF}
        SystemMemory = False
        Transparent = True
        TransparentColor = clBlack
      end>
    Left = 8
    Top = 8
  end
  object DXTimer1: TDXTimer
    ActiveOnly = True
    Enabled = True
    Interval = 2
    OnTimer = DXTimer1Timer
    Left = 40
    Top = 8
  end
  object DXInput1: TDXInput
    ActiveOnly = True
    Joystick.BindInputStates = True
    Joystick.Effects.Effects = <
      item
        Name = 'Root'
        EffectType = etNone
      end>
    Joystick.Enabled = True
    Joystick.ForceFeedback = False
    Joystick.AutoCenter = True
    Joystick.DeadZoneX = 50
    Joystick.DeadZoneY = 50
    Joystick.DeadZoneZ = 50
    Joystick.ID = 0
    Joystick.RangeX = 1000
    Joystick.RangeY = 1000
    Joystick.RangeZ = 1000
    Keyboard.BindInputStates = True
    Keyboard.Effects.Effects = <
      item
        Name = 'Root'
        EffectType = etNone
      end>
    Keyboard.Enabled = True
    Keyboard.ForceFeedback = False
    Keyboard.Assigns = {
        4B00000026000000680000004A00000028000000620000004800000025000000
        640000004C00000027000000660000005A000000200000000000000058000000
        0D00000000000000000000000000000000000000000000000000000000000000
        0000000000000000000000000000000000000000000000000000000000000000
        0000000000000000000000000000000071000000000000000000000000000000
        0000000000000000000000000000000000000000000000000000000000000000
        0000000000000000000000000000000000000000000000000000000000000000
        0000000000000000000000000000000000000000000000000000000000000000
        0000000000000000000000000000000000000000000000000000000000000000
        0000000000000000000000000000000000000000000000000000000000000000
        0000000000000000000000000000000000000000000000000000000000000000
        0000000000000000000000000000000000000000000000000000000000000000
        0000000000000000000000000000000000000000000000000000000000000000
        00000000000000000000000000000000}
    Mouse.BindInputStates = False
    Mouse.Effects.Effects = <
      item
        Name = 'Root'
        EffectType = etNone
      end>
    Mouse.Enabled = False
    Mouse.ForceFeedback = False
    UseDirectInput = True
    Left = 72
    Top = 8
  end
  object DXSound1: TDXSound
    AutoInitialize = True
    Options = []
    Left = 104
    Top = 8
  end
  object DXWaveList1: TDXWaveList
    DXSound = DXSound1
    Items = <
      item
        Looped = False
        MaxPlayingCount = 0
        Name = 'roll2'
        Wave.WAVE = {00FF}
      end
      item
        Looped = False
        MaxPlayingCount = 0
        Name = 'snaretun'
        Wave.WAVE = {00FF}
      end
      item
        Looped = False
        MaxPlayingCount = 0
        Name = 'cimbroll'
        Wave.WAVE = {00FF}
      end>
    Left = 136
    Top = 8
  end
end
