object A: T
  Items = <
    item
      Name = 'Root'
      Effects = <
        item
          EffectType = etNone
        end>
    end
    item
    end>
  Empty = <>
end
