object A: T
  Picture.Data = {@media/zarvel.bmp}
  Wave.WAVE = {@media/roll2.wav}
end
