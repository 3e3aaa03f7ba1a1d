object Form1: TForm1
  Left = 300
  Top = 129
  Width = 300
  Height = 300
  ClientWidth = 300
  ClientHeight = 300
  Caption = 'Задание с сайта https://example.org/zhmi'
  LibraryVersion = '1.6.0.4'
  object Button1: TButton
    Left = 5
    Top = 5
    Width = 50
    Height = 50
    Caption = 'ЖМИ'
    OnClick = Button1Click
    TabOrder = 0
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 50
    OnTimer = Timer1Timer
    Left = 38
    Top = 51
  end
end
